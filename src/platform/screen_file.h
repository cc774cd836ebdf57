// Screen dumps: a name ending in .png gets a PNG in the default palette's colours, a name ending
// in .raw the 64,000 colour indices row by row.
#pragma once

#include <string>

#include "host/host.h"

// True for a name ending in .png or .raw, whatever the letters' case.
bool IsScreenFileName(const std::string& path);
// Writes the frame to `path`; returns an error text, empty on success. A regular file that could
// not be written whole is removed.
std::string WriteScreenFile(const std::string& path, const Frame& frame);

// Writes an indexed image of any size as a PNG with the default palette; error text or empty.
std::string WriteIndexedPng(const std::string& path, int width, int height, const unsigned char* pixels);
// The same PNG in memory, for a writer of its own; empty when libpng fails.
std::string IndexedPngBytes(int width, int height, const unsigned char* pixels);
