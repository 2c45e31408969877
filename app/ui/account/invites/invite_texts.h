#pragma once

#include "app/account/pages/invites_flow.h"

// The wording of the invites dialog for each kind of invite, in the UI language.
namespace kivo::ui {

QString inviteTitle(InviteKind kind);

// These need a flow that has loaded its link.
QString inviteLead(const InvitesFlow& flow);
/// The invite's code, or else the link.
QString inviteKey(const InvitesFlow& flow);
/// The line under the key; empty when there is nothing to tell.
QString inviteStatus(const InvitesFlow& flow);
/// The message for the one who is invited.
QString shareText(const InvitesFlow& flow);

}  // namespace kivo::ui
