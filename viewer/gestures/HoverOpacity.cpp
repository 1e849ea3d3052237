/*
 * Gives the opacity a hover sets, or none while a fade runs.
 */
#include "HoverOpacity.h"

std::optional<int> HoverOpacity(THover hover, bool fading, int maxBlendValue) {
    if (hover == THover::Leave)
        return maxBlendValue;
    if (fading)
        return std::nullopt;
    return 255;
}
