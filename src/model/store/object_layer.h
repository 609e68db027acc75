#pragma once
// The layer an object lies on, read from its record: the one attribute the
// geometry (area scales) needs below the attribute accessors.
//
//   get_object_layer   the record's layer; kinds without a record: current_layer

#include <cstdint>

namespace zk {

uint8_t get_object_layer(int32_t p);      // kinds without a record: current_layer

}  // namespace zk
