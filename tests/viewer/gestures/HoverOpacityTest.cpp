/*
 * Checks HoverOpacity: entering gives full opacity, 255, or nullopt while a fade runs. Leaving
 * always gives back the resting value passed in.
 */
#include "HoverOpacity.h"

#include <gtest/gtest.h>

namespace {

TEST(HoverOpacity, EnteringMakesOpaqueUnlessAFadeRuns) {
    EXPECT_EQ(HoverOpacity(THover::Enter, false, 120), 255);
    EXPECT_EQ(HoverOpacity(THover::Enter, true, 120), std::nullopt);
}

TEST(HoverOpacity, LeavingRestoresTheRestingOpacityEvenDuringAFade) {
    EXPECT_EQ(HoverOpacity(THover::Leave, false, 120), 120);
    EXPECT_EQ(HoverOpacity(THover::Leave, true, 120), 120);
    EXPECT_EQ(HoverOpacity(THover::Leave, false, 255), 255);
}

} // namespace
