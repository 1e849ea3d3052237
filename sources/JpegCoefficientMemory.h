#pragma once

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

// The whole-picture coefficient arrays a progressive or multi-scan JPEG picture keeps while it
// decodes, in one block of memory of their own that the system may give as huge pages. libjpeg's
// own allocator takes them page by page from fresh memory: tens of thousands of page faults for a
// 5K picture, a tenth of its decode. The block goes back to the system when this object goes, as
// libjpeg's would when the decode ends.
class TJpegCoefficientMemory {
public:
    TJpegCoefficientMemory() = default;
    ~TJpegCoefficientMemory();
    TJpegCoefficientMemory(const TJpegCoefficientMemory&) = delete;
    TJpegCoefficientMemory& operator=(const TJpegCoefficientMemory&) = delete;

    // Hands cinfo's coefficient arrays to this object: call once, after jpeg_create_decompress and
    // before the decode starts. Uses cinfo's client_data; this object must outlive cinfo's decode.
    // Arrays beyond cinfo's max_memory_to_use fail as libjpeg's own do without a backing store.
    void Serve(j_decompress_ptr cinfo);

    // Kept for the memory manager's functions that libjpeg calls.
    struct Array {
        JDIMENSION BlocksPerRow = 0;
        JDIMENSION Rows = 0;
        JDIMENSION MaxAccess = 0;
        JBLOCKARRAY RowPointers = nullptr;
    };
    Array Arrays[MAX_COMPONENTS];
    int Count = 0;
    void* Memory = nullptr; // the mapping, Length bytes
    size_t Length = 0;
    void (*LibraryRealize)(j_common_ptr) = nullptr;
};
