// Finds the Authenticode certificate table that a signing tool appends to the end of a PE file.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

struct CertificateTable {
    // Where the security directory entry (file offset and size, 8 bytes) sits in the headers.
    size_t directoryEntry = 0;
    size_t start = 0;
    size_t size = 0;
};

// True when 'bytes' holds the headers of a PE file whose security directory is not empty,
// wherever the table it names lies, or whether it lies in the file at all.
bool findCertificateTable(const unsigned char* bytes, size_t size, CertificateTable& table);
// True when 'bytes' is a PE file whose security directory names a table that ends the file,
// as signing leaves it; false for unsigned files, other formats and tables elsewhere.
bool findTrailingCertificateTable(const unsigned char* bytes, size_t size, CertificateTable& table);
// The same, from the file's first 'size' bytes (its headers) and its whole size, for a file
// that is not read whole.
bool findTrailingCertificateTable(const unsigned char* bytes, size_t size, size_t fileSize, CertificateTable& table);
