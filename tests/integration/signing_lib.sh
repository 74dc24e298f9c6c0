# Shared by the tests of signed executables: a code-signing certificate made on the spot, and signing.
# shellcheck shell=bash
# SPDX-License-Identifier: Apache-2.0
. "$(dirname "${BASH_SOURCE[0]}")/pack_lib.sh"

# make_signing_certificate: a self-signed code-signing certificate and its key in the scratch folder.
make_signing_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$scratch/key.pem" -out "$scratch/cert.pem" -days 2 \
    -subj "/CN=wyr test signer" -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1 ||
    fail "openssl cannot make a code-signing certificate"
  # Signatures in use carry a chain and run to several kilobytes; one more certificate takes this
  # one past the 2070 bytes at the end of the file where the settings were looked for.
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$scratch/chain-key.pem" -out "$scratch/chain.pem" -days 2 \
    -subj "/CN=wyr test chain" >/dev/null 2>&1 || fail "openssl cannot make a second certificate"
}

# sign IN OUT [osslsigncode options...]: OUT is IN with an Authenticode signature.
sign() {
  local in=$1 out=$2; shift 2
  rm -f "$out"
  osslsigncode sign -certs "$scratch/cert.pem" -key "$scratch/key.pem" -ac "$scratch/chain.pem" "$@" -in "$in" -out "$out" >/dev/null ||
    fail "osslsigncode cannot sign $in"
}

# verify FILE: osslsigncode's verdict on the signature, trusting the test's certificate.
verify() { osslsigncode verify -CAfile "$scratch/cert.pem" -in "$1" >/dev/null 2>&1; }

# settings_text FILE SIZE LINE...: a settings file of exactly SIZE bytes holding the LINEs, filled
# up with comment lines; every line ends in CR LF.
settings_text() {
  python3 - "$@" <<'PY'
import sys
path, size, lines = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
text = b"".join(line.encode() + b"\r\n" for line in lines)
# Lines of 63 bytes, then one that takes the rest.
while size - len(text) > 66:
    text += b"#" + b"-" * 60 + b"\r\n"
text += b"#" + b"-" * (size - len(text) - 3) + b"\r\n"
assert len(text) == size
open(path, "wb").write(text)
PY
}
