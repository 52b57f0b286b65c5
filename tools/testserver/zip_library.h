#pragma once

#include <zip.h>

// The functions of libzip the xlsx reader uses, from the library loaded at
// the first xlsx file. The reader program reads mostly CSV files, and
// linking libzip would load it and what it links (libcrypto, libbz2) at
// every start: some 130 pages of relocations touched before the first line
// runs, a few milliseconds of each reading. Only the declarations of the
// library's header are used: every call goes through this table.
struct ZipLibrary {
    decltype(&::zip_error_init) zip_error_init = nullptr;
    decltype(&::zip_error_fini) zip_error_fini = nullptr;
    decltype(&::zip_source_buffer_create) zip_source_buffer_create = nullptr;
    decltype(&::zip_source_free) zip_source_free = nullptr;
    decltype(&::zip_open_from_source) zip_open_from_source = nullptr;
    decltype(&::zip_discard) zip_discard = nullptr;
    decltype(&::zip_fopen) zip_fopen = nullptr;
    decltype(&::zip_fread) zip_fread = nullptr;
    decltype(&::zip_fclose) zip_fclose = nullptr;

    // The table, loading the library at the first call; nullptr (said once
    // on standard error) when the library or one of its functions cannot
    // be found.
    static const ZipLibrary* get();
};
