// Finds the Authenticode certificate table that a signing tool appends to the end of a PE file.
// SPDX-License-Identifier: Apache-2.0
#include "config/certificate_table.h"

#include "formats/pe_image.h"

bool findTrailingCertificateTable(const unsigned char* bytes, size_t size, CertificateTable& table)
{
    return findTrailingCertificateTable(bytes, size, size, table);
}

bool findCertificateTable(const unsigned char* bytes, size_t size, CertificateTable& table)
{
    PeImage image;
    if (!image.read(bytes, size) || image.directoryCount() <= PeCertificateDirectory)
        return false;
    // Unlike the other directories, this one gives a file offset, not an address.
    size_t start = image.directoryAddress(PeCertificateDirectory);
    size_t length = image.directorySize(PeCertificateDirectory);
    if (start == 0 && length == 0)
        return false;
    table.directoryEntry = image.directoryEntryOffset(PeCertificateDirectory);
    table.start = start;
    table.size = length;
    return true;
}

bool findTrailingCertificateTable(const unsigned char* bytes, size_t size, size_t fileSize, CertificateTable& table)
{
    CertificateTable found;
    if (!findCertificateTable(bytes, size, found) || found.start == 0 || found.size == 0 || found.start > fileSize ||
        found.size != fileSize - found.start)
        return false;
    table = found;
    return true;
}
