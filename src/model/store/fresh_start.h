#pragma once
// The program-wide state and the store as at start-up, for runs that reset
// between cases (the tests, the fuzz targets). Both keep the storage they
// already hold, so that a reset costs little.
//
//   reset_program_state    every field of `state` back to its start-up value
//   restore_fresh_store    `store` as ObjectStore{} followed by reset_object_store(), with no
//                          layer table or sheet held by an undo step

namespace zk {

void reset_program_state();
void restore_fresh_store();

}  // namespace zk
