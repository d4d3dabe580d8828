// The program's windows outgrow the offscreen platform's default screen of 800 x 600: this
// test program runs them on the larger screen of offscreen_screen.json.
#include "tests/qt/qt_test_support.h"

namespace {

[[maybe_unused]] const bool screenNamed =
    (qtui::testing::useOffscreenScreen(GD_OFFSCREEN_CONFIG), true);

}  // namespace
