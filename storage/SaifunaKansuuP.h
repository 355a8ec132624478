#pragma once
// The storage layer's chief header: catalogue, settings, labels, column widths,
// balances and the period restriction, entry writes. The database module itself
// is storage/DbisamDb_K.h.
#include "storage/DbisamDb_K.h"
#include "storage/balances.h"
#include "storage/catalogue.h"
#include "storage/entries.h"
#include "storage/settings.h"
