// Image readers and writers, one image_*.cpp each (own format, PNG, JPEG,
// BMP and TGA). Readers take bytes in memory and answer a new Texture (pitch
// rule, owns its pixels) or null; none of them logs. Writers answer whether
// the file was written. LoadTexture picks the reader by the first bytes; the
// renderer's SaveImage and the screenshot pick the writer by ImageFileFormat.
#pragma once

#include "engine/graphics/texture.h"

#include <cstddef>
#include <cstdint>

// Screenshot and SaveImage formats; any other value is the engine's own format.
enum ImageFileFormat : uint8_t {
  IMAGE_QTX = 18, IMAGE_BMP = 19, IMAGE_PNG = 20, IMAGE_JPEG = 21, IMAGE_TGA = 22,
};

// ---- readers -----------------------------------------------------------------
Texture* LoadTextureFile(const void* data, size_t size);   // own format (0x89 "QTX")
Texture* LoadPng(const void* data, size_t size);
Texture* LoadJpeg(const void* data, size_t size);
Texture* LoadBmp(const void* data, size_t size);
Texture* LoadTga(const void* data, size_t size);

// ---- writers -------------------------------------------------------------------
bool SaveTextureFileByName(const Texture* tex, const char* path, uint8_t compression);
bool SaveBmpFile(const Texture* tex, const char* path);
bool SavePngFile(const Texture* tex, const char* path);
bool SaveJpegFile(const Texture* tex, const char* path);
bool SaveTgaFile(const Texture* tex, const char* path);
