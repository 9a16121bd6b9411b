// The switch parser and the mode decision, natively under the sanitizers.
#include <gtest/gtest.h>

#include "tests/app/switch_cases.h"

#include "tests/app/switch_table.inc"
