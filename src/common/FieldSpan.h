#pragma once
// Where a field lies in a fixed-size record: its byte offset and size. The
// records' layouts are tables of spans, checked at compile time to cover
// the record from its first byte to its last without a gap or an overlap,
// so a wrong offset or size stops the build.

struct FieldSpan {
    int offset;
    int size;

    // True when the spans follow one another from offset 0 and the last one
    // ends at recordSize.
    template <int N> static constexpr bool tiles(const FieldSpan (&layout)[N], int recordSize) {
        int end = 0;
        for (const FieldSpan& span : layout) {
            if (span.offset != end || span.size <= 0)
                return false;
            end = span.offset + span.size;
        }
        return end == recordSize;
    }
};
