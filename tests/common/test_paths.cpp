/*
 * Wraps two folder macros in functions, fixing their values at compile time.
 */
#include "test_paths.h"

const char* zk_test_fixtures_dir() { return ZK_SOURCE_FIXTURES_DIR; }
const char* zk_test_data_dir() { return ZK_SOURCE_DATA_DIR; }
