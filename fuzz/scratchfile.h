#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// For the targets whose parser reads a file: the input written to a file in
// a folder of the process's own, its path returned.
QString writeScratchFile(const uint8_t *data, size_t size);
