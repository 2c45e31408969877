/*
 * Builds and owns the objects of the account layer, handing each one references to the context,
 * the servers and the members it works with. Members are constructed in the order of their
 * declaration, whatever the order of the initializer list, and destroyed in reverse. Moving a
 * declaration can therefore pass on a reference to an object that does not exist yet.
 */
#pragma once

#include "app/account/devices.h"
#include "app/account/email_linking.h"
#include "app/account/grants.h"
#include "app/account/invites.h"
#include "app/account/telegram_linking.h"
#include "app/account/traffic_days.h"
#include "app/account/tv_pairing.h"
#include "app/servers/servers.h"

namespace kivo {

/// The objects of this layer that live as long as the app, wired to each other. Each may use those above it.
struct AccountServices {
    AccountServices(Context context, Servers& servers, std::unique_ptr<VpnControl> vpn)
        : vpnControl(std::move(vpn)),
          cabinetClient(context.platform, servers.fetchCores),
          cabinetCalls(context.settings, cabinetClient),
          account(context, cabinetClient, cabinetCalls, servers.subscription, *vpnControl),
          accountWatch(context, account, servers.subscription),
          devices(context, cabinetCalls, account),
          tvPairing(cabinetCalls),
          invites(cabinetCalls, account),
          grants(context, cabinetClient, account, servers.subscription, *vpnControl),
          emailLinking(context, cabinetCalls, accountWatch),
          telegramLinking(context, cabinetClient, cabinetCalls, account, accountWatch),
          trafficDays(context, cabinetCalls, account)
    {}

    // Comes first because account and grants are given a reference to the object it owns. The
    // const pointer keeps that object from being exchanged under them.
    const std::unique_ptr<VpnControl> vpnControl;
    CabinetClient cabinetClient;
    CabinetCalls cabinetCalls;
    Account account;
    // Must stay below account and above the two linking members, whose constructors take it.
    AccountWatch accountWatch;
    Devices devices;
    TvPairing tvPairing;
    Invites invites;
    Grants grants;
    EmailLinking emailLinking;
    TelegramLinking telegramLinking;
    TrafficDays trafficDays;
};

}  // namespace kivo
