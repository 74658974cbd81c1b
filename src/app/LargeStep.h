#pragma once
// Ctrl+PageUp and Ctrl+PageDown on a track bar: a larger step than PageUp and PageDown, whose
// step stays one position, in the same directions. Across the speed's 75 positions a trainee who
// works by the keys alone goes from 5 to 80 wpm in 15 presses. The keys are matched as keys, not
// letters, so they work under any keyboard layout; a plain QSlider would take them for PageUp
// and PageDown.

class QSlider;

namespace vardoke::app {

// Makes Ctrl+PageUp and Ctrl+PageDown move `bar` by `positions`, within its range.
void AddLargeStep(QSlider& bar, int positions);

}  // namespace vardoke::app
