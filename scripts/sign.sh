#!/usr/bin/env bash
# Signs Windows programs, DLLs and Windows Installer packages with
# Authenticode (osslsigncode), in place, with SHA-256:
#   ZENTROVA_SIGN_PFX            the organisation's code-signing certificate
#                                and its key, as a PKCS#12 file
#   ZENTROVA_SIGN_PASSWORD_FILE  a file holding the PFX's password (first line)
#   ZENTROVA_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping server,
#                                so that signatures outlive the certificate
# Without the first two, nothing is signed and it says so (exit 0); with only
# one of them, it stops (exit 1). The password is read from its file by
# osslsigncode, never passed on a command line.
#
#   sign.sh FILE...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
PFX="${ZENTROVA_SIGN_PFX:-}"
PASSWORD_FILE="${ZENTROVA_SIGN_PASSWORD_FILE:-}"
TIMESTAMP_URL="${ZENTROVA_SIGN_TIMESTAMP_URL:-}"

if [ -z "$PFX" ] && [ -z "$PASSWORD_FILE" ]; then
  for file in "$@"; do
    echo "sign: not signed (ZENTROVA_SIGN_PFX and ZENTROVA_SIGN_PASSWORD_FILE are not set): $(basename "$file")"
  done
  exit 0
fi
[ -n "$PFX" ] && [ -n "$PASSWORD_FILE" ] ||
  { echo "sign: set both ZENTROVA_SIGN_PFX and ZENTROVA_SIGN_PASSWORD_FILE (or neither)" >&2; exit 1; }
[ -r "$PFX" ] || { echo "sign: cannot read the certificate $PFX" >&2; exit 1; }
[ -r "$PASSWORD_FILE" ] || { echo "sign: cannot read the password file $PASSWORD_FILE" >&2; exit 1; }

timestamp=()
[ -z "$TIMESTAMP_URL" ] || timestamp=(-ts "$TIMESTAMP_URL")
for file in "$@"; do
  signed="$file.signing"
  rm -f -- "$signed"
  if ! osslsigncode sign -pkcs12 "$PFX" -readpass "$PASSWORD_FILE" -h sha256 -n Zentrova \
    "${timestamp[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f -- "$signed" "$signed.log"
    echo "sign: cannot sign $file" >&2
    exit 1
  fi
  rm -f -- "$signed.log"
  mv -f -- "$signed" "$file"
  echo "sign: signed $(basename "$file")${TIMESTAMP_URL:+ (time-stamped)}"
done
