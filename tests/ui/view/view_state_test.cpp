#include <gtest/gtest.h>

#include "ui/view/ViewState.h"

namespace {

TEST(ViewStateTest, Placeholder) {}

}  // namespace
