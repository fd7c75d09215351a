// Picture entries: conversion of the archive's colour form and decoding.
#include <cstdint>
#include <vector>

#include "assets/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> in(data, data + size);
  if (auto out = zmx::ConvertArchivePicture(in)) zmx::DecodeBitmap24(*out);
  zmx::DecodeBitmap24(in);
  return 0;
}
