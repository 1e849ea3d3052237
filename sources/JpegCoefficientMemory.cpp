/*
 * Replaces three of libjpeg's memory-manager functions so that every coefficient block array of
 * one decompression lives in a single anonymous mapping. RequestBlockArray only records each
 * array's size in the object's fixed table and hands back a pointer to that entry as the array's
 * handle. RealizeArrays first lets the library realize its own arrays, then maps one block for all
 * recorded arrays and points each array's row table into it. AccessBlockArray checks the requested
 * range and returns row pointers. Serve must run before libjpeg requests any array, and the
 * destructor unmaps the block.
 */
#include "JpegCoefficientMemory.h"

#include <cstdint>
#include <jerror.h>
#include <sys/mman.h>

// libjpeg calls these through its memory manager's table; errors leave them through libjpeg's
// error handler, so they keep no C++ objects alive.

namespace {

// Two MiB; the mapping gets this much extra so that its start can be rounded up to such a
// boundary.
constexpr size_t HugePage = size_t(2) << 20;

TJpegCoefficientMemory& MemoryOf(j_common_ptr cinfo) {
    return *static_cast<TJpegCoefficientMemory*>(cinfo->client_data);
}

extern "C" jvirt_barray_ptr RequestBlockArray(j_common_ptr cinfo, int pool, boolean, JDIMENSION blocksPerRow,
                                              JDIMENSION rows, JDIMENSION maxAccess) {
    TJpegCoefficientMemory& m = MemoryOf(cinfo);
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    // Arrays are placed only once: a request after realization, or beyond MAX_COMPONENTS entries,
    // fails.
    if (m.Count == MAX_COMPONENTS || m.Memory)
        ERREXIT(cinfo, JERR_VIRTUAL_BUG);
    m.Arrays[m.Count] = {blocksPerRow, rows, maxAccess, nullptr};
    // AccessBlockArray casts this handle back to the table entry.
    return reinterpret_cast<jvirt_barray_ptr>(&m.Arrays[m.Count++]);
}

// Fresh anonymous memory reads as zeros: the arrays need no clearing.
extern "C" void RealizeArrays(j_common_ptr cinfo) {
    TJpegCoefficientMemory& m = MemoryOf(cinfo);
    m.LibraryRealize(cinfo); // arrays of samples, if any, stay the library's
    if (m.Count == 0 || m.Memory)
        return;
    uint64_t bytes = 0;
    // For example, 100 rows of 50 blocks of 64 two-byte coefficients take 100 * 50 * 128 = 640000
    // bytes.
    for (int i = 0; i < m.Count; ++i)
        bytes += uint64_t(m.Arrays[i].Rows) * m.Arrays[i].BlocksPerRow * sizeof(JBLOCK);
    if (bytes > uint64_t(cinfo->mem->max_memory_to_use))
        ERREXIT(cinfo, JERR_NO_BACKING_STORE);
    void* memory =
        mmap(nullptr, size_t(bytes) + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    m.Memory = memory;
    m.Length = size_t(bytes) + HugePage;
    auto* base =
        reinterpret_cast<JBLOCK*>((reinterpret_cast<uintptr_t>(memory) + HugePage - 1) & ~(HugePage - 1));
#if defined(MADV_HUGEPAGE)
    madvise(base, size_t(bytes), MADV_HUGEPAGE); // a hint: without huge pages it works as before
#endif
    for (int i = 0; i < m.Count; ++i) {
        TJpegCoefficientMemory::Array& a = m.Arrays[i];
        // The row table comes from libjpeg's image pool and goes with it; one entry at least, so a
        // zero-row array still gets an allocation.
        a.RowPointers = static_cast<JBLOCKARRAY>(
            (*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, sizeof(JBLOCKROW) * (a.Rows > 0 ? a.Rows : 1)));
        // Arrays lie back to back in the order they were requested.
        for (JDIMENSION r = 0; r < a.Rows; ++r, base += a.BlocksPerRow)
            a.RowPointers[r] = base;
    }
}

extern "C" JBLOCKARRAY AccessBlockArray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start,
                                        JDIMENSION count, boolean) {
    const auto& a = *reinterpret_cast<TJpegCoefficientMemory::Array*>(array);
    // Rejects access before realization, wider than MaxAccess, or past the last row; start is
    // checked first so Rows - start cannot wrap.
    if (!a.RowPointers || count > a.MaxAccess || start > a.Rows || count > a.Rows - start)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return a.RowPointers + start;
}

} // namespace

TJpegCoefficientMemory::~TJpegCoefficientMemory() {
    if (Memory)
        munmap(Memory, Length);
}

void TJpegCoefficientMemory::Serve(j_decompress_ptr cinfo) {
    cinfo->client_data = this;
    // Kept so that RealizeArrays can still realize the library's own arrays.
    LibraryRealize = cinfo->mem->realize_virt_arrays;
    cinfo->mem->request_virt_barray = RequestBlockArray;
    cinfo->mem->realize_virt_arrays = RealizeArrays;
    cinfo->mem->access_virt_barray = AccessBlockArray;
}
