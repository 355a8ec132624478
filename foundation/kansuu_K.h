#pragma once
// The foundation's chief header: dates, text, ini files, folders.
#include "foundation/codepage.h"
#include "foundation/dates.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "foundation/lockfile.h"
#include "foundation/text.h"
