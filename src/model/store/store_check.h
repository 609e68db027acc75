#pragma once
// Integrity check of the object store; a defect ends in the emergency save
// (model/store/integrity.h).
//
//   check_store_integrity      group balance and record reachability; a defect ends in the emergency save
//   set_spatial_index_check    the check also holds the spatial index against a recomputation

namespace zk {

// Tests the group structure and that every object's record can be reached.
// Skipped while positions are moving or a file is read or written.
void check_store_integrity();

// On: the check also compares the spatial index with a full recomputation
// and records a change of the store that the index missed as a fault. A full
// walk per check, so off unless switched on (the tests switch it on).
void set_spatial_index_check(bool on);

}  // namespace zk
