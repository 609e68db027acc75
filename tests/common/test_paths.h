#pragma once
// Where the test fixtures and the shipped data lie in the source tree. Only
// test_paths.cpp is given the folders, so every other test file compiles the
// same in any checkout and a compiler cache serves them all.

const char* zk_test_fixtures_dir();
const char* zk_test_data_dir();

#define ZK_FIXTURES_DIR zk_test_fixtures_dir()
#define ZK_DATA_DIR zk_test_data_dir()
