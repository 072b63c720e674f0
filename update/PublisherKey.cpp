// The publisher's public key is a build setting (CMake cache variable YUSUAN_UPDATE_PUBLIC_KEY),
// compiled into this file only.
#include "update/UpdateSignature.h"
#include "update/Updater.h"

QByteArray publisherPublicKey() { return publicKeyFromHex(QStringLiteral(YUSUAN_UPDATE_PUBLIC_KEY)); }
