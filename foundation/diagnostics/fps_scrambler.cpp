/*
 * Switches only the curve's post-wrap mode, once, when the behaviour starts.
 */
#include "foundation/diagnostics/fps_scrambler.h"

void FPSScrambler::Start() { fpsWaveCurve.SetPostWrapMode(engine::WrapMode::Loop); }
