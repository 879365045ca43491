#pragma once

// The digests by which the desktop proves a controller password: the
// password's own digest, and the login digest that binds it to the key the
// node handed out, so that a recorded login cannot be replayed.

#include "hardware/controller_network/net_records.h"

#include <QString>

#include <array>
#include <cstdint>

class QSettings;

// Two 15-byte values the controllers' firmware shares with the desktop.
struct LoginConstants
{
    using Bytes = std::array<uint8_t, 15>;
    Bytes prefix{};
    Bytes suffix{};

    static LoginConstants builtIn();
    // "ControllerNetwork/LoginPrefix" and "ControllerNetwork/LoginSuffix",
    // 30 hex digits each; a missing or malformed value keeps the built-in one.
    static LoginConstants fromSettings(const QSettings &settings);
};

// SHA-256 of prefix, the UTF-8 password and suffix.
LoginDigest passwordDigest(const LoginConstants &constants, const QString &password);
// SHA-256 of suffix, the password digest, the key in decimal and prefix.
LoginDigest loginDigest(const LoginConstants &constants, const LoginDigest &password, uint32_t key);
