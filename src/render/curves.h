#pragma once
// The curve evaluation lives with the model, whose hit tests and extents use
// it as the strokes do; this header keeps the renderer's includes short.
#include "model/geometry/curves.h"
