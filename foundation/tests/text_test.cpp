#include "foundation/text.h"

#include <gtest/gtest.h>

namespace sf {
namespace {
}  // namespace
}  // namespace sf
