#include "foundation/folders.h"

#include <gtest/gtest.h>

namespace sf {
namespace {
}  // namespace
}  // namespace sf
