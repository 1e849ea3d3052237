#pragma once

// When the play panel may show; stored as its ordinal in conf.ini. Apart from the panel's widget
// so the logic that reads or offers the mode needs no widgets.
enum TShowMode { smShow = 0, smHide = 1, smSizeAllows = 2 };
