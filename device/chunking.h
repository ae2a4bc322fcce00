#pragma once

#include <QtGlobal>
#include <vector>

// Long byte strings (a firmware image, a drive configuration) travel in
// chunks of a flag-length-data report: 55 data bytes each, the first chunk
// flagged so the receiver starts over.

constexpr int kChunkDataBytes = 55; // a 60-byte report less id, code, flag and length

// Where each data chunk of `length` bytes starts and how long it is; only
// the first carries the first-chunk flag. None for length 0.
struct ChunkSpan
{
    qint64 offset;
    int length;
    bool first;
};
std::vector<ChunkSpan> chunkSpans(qint64 length);
// How many chunks `length` bytes take; 0 for none.
qint64 chunkCount(qint64 length);
