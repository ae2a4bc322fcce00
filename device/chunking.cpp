/*
 * Splits a byte length into spans of kChunkDataBytes each, the last one shorter.
 */
#include "chunking.h"

#include <algorithm>

std::vector<ChunkSpan> chunkSpans(qint64 length)
{
    std::vector<ChunkSpan> spans;
    if (length <= 0)
        return spans;
    spans.reserve(size_t(chunkCount(length)));
    // For 120 bytes this gives spans at 0, 55 and 110, of lengths 55, 55 and 10; only the span at
    // offset 0 is flagged first.
    for (qint64 offset = 0; offset < length; offset += kChunkDataBytes)
        spans.push_back(
            {offset, int(std::min<qint64>(kChunkDataBytes, length - offset)), offset == 0});
    return spans;
}

qint64 chunkCount(qint64 length)
{
    return length > 0 ? (length + kChunkDataBytes - 1) / kChunkDataBytes : 0;
}
