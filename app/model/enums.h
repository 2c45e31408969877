#pragma once

// The enumerations that several layers share. Those that are stored are stored by member name.

namespace kivo {

enum class VpnStatus { disconnected, connecting, connected, disconnecting };

enum class VpnMode { tun, proxy };

/// Split tunnelling by program: nobody is special, only the chosen use the VPN, or the chosen go around it.
enum class AppsMode { off, only, bypass };

enum class RuleAction { proxy, direct, block };

enum class ServerView { rows, tiles, compact };

}  // namespace kivo
