#!/usr/bin/env bash
# scripts/sign.sh with a throwaway certificate authority and code-signing
# certificate made here by openssl: the signed program, DLL and MSI pass
# `osslsigncode verify` against that authority, and fail it after one changed
# byte; without the variables nothing is signed (the file unchanged) and it
# says so; with only one of them it stops.
#
#   sign_test.sh BUILD_DIR WORK_DIR
set -uo pipefail
BUILD=$1 WORK=$2
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
VERSION="$(sed -n 's/^ZENTROVA_VERSION:STRING=//p' "$BUILD/CMakeCache.txt")"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

rm -rf "${WORK:?}" && mkdir -p "$WORK/ca" "$WORK/files"
cd "$WORK/ca" || exit 1
( umask 077 && openssl rand -hex 16 >password )
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Zentrova test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null || exit 1
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr -subj "/CN=Zentrova test signer" 2>/dev/null || exit 1
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out signer.pem -days 2 -extfile signer.ext \
  2>/dev/null || exit 1
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.pfx -passout file:password || exit 1

FILES=(Zentrova.exe HCNetSDK.dll "Zentrova-$VERSION-x64.msi")
for f in "${FILES[@]}"; do cp "$BUILD/$f" "$WORK/files/"; done
cd "$WORK/files" || exit 1

# ---- without the variables -------------------------------------------------
out="$(env -u ZENTROVA_SIGN_PFX -u ZENTROVA_SIGN_PASSWORD_FILE "$ROOT/scripts/sign.sh" Zentrova.exe)"
[ $? -eq 0 ] && grep -q 'not signed' <<<"$out" && cmp -s Zentrova.exe "$BUILD/Zentrova.exe" &&
  pass "without the variables: not signed, and said so" || fail "without the variables: $out"
out="$(ZENTROVA_SIGN_PFX="$WORK/ca/signer.pfx" "$ROOT/scripts/sign.sh" Zentrova.exe 2>&1)"
[ $? -eq 1 ] && cmp -s Zentrova.exe "$BUILD/Zentrova.exe" && pass "only the certificate: refused" ||
  fail "only the certificate: $out"

# ---- signed ----------------------------------------------------------------
out="$(ZENTROVA_SIGN_PFX="$WORK/ca/signer.pfx" ZENTROVA_SIGN_PASSWORD_FILE="$WORK/ca/password" \
  "$ROOT/scripts/sign.sh" "${FILES[@]}" 2>&1)"
[ $? -eq 0 ] && pass "sign.sh: exit 0" || fail "sign.sh: $out"
grep -qf "$WORK/ca/password" <<<"$out" && fail "sign.sh printed the password"
for f in "${FILES[@]}"; do
  if osslsigncode verify -CAfile "$WORK/ca/ca.pem" -in "$f" >"$f.verify" 2>&1 &&
    grep -q 'Zentrova test signer' "$f.verify"; then
    pass "$f: the signature verifies, by the test signer"
  else
    fail "$f: the signature does not verify"
    cat "$f.verify" >&2
  fi
  # One byte in the middle of the signed content.
  cp "$f" "changed-$f"
  offset=$(($(stat -c %s "$f") / 2))
  byte=$(od -An -tu1 -j "$offset" -N1 "$f" | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="changed-$f" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  cmp -s "$f" "changed-$f" && fail "$f: the byte was not changed"
  osslsigncode verify -CAfile "$WORK/ca/ca.pem" -in "changed-$f" >/dev/null 2>&1 &&
    fail "changed-$f: verifies after a changed byte" || pass "$f: a changed byte fails the verification"
done
# Signed by another authority's certificate: not trusted by this one.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$WORK/ca/other.key" -out "$WORK/ca/other.pem" -days 2 \
  -subj "/CN=Another CA" 2>/dev/null
osslsigncode verify -CAfile "$WORK/ca/other.pem" -in Zentrova.exe >/dev/null 2>&1 &&
  fail "Zentrova.exe verifies against another authority" || pass "another authority does not vouch for it"

echo "$failures failure(s)"
[ $failures -eq 0 ]
