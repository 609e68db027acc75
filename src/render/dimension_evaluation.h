#pragma once
// The dimension evaluation lives in annotation/; this name stays for the
// writers that still include it from here.
#include "annotation/dimension_evaluation.h"
