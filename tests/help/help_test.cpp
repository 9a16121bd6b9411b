#include <gtest/gtest.h>
#include "setupui/help.h"
TEST(Help, Placeholder) {}
