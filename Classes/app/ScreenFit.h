// How the scenes fill the window: the design stretched (拉伸, the default) or laid out for the
// window's shape (原比例: the design height kept and the width following the window, all evenly scaled).
#pragma once

// Sets the view's design resolution for `screenFit` (AppShared.h): 1136 x 640 exact fit, or keep
// ratio. When the design size changes the Director posts its size-changed notification next frame.
void applyScreenFit();
