// Takes an Authenticode signature off a Windows launcher before it is copied.
// SPDX-License-Identifier: Apache-2.0
#include "wyr-pack/image/stub_signature.h"

#include <string.h>

#include "config/certificate_table.h"

bool dropSignature(std::vector<uint8_t>& stub)
{
    CertificateTable table;
    if (!findCertificateTable(stub.data(), stub.size(), table))
        return false;
    // A table that no longer ends the file (bytes were appended after signing) keeps its bytes,
    // since what follows it may matter; only the claim to a signature goes.
    bool endsFile = findTrailingCertificateTable(stub.data(), stub.size(), table);
    memset(stub.data() + table.directoryEntry, 0, 8);
    if (endsFile)
        stub.resize(table.start);
    return true;
}
