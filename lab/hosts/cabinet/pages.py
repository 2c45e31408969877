"""What happens outside the app. Opening one of these links stands for all that the user would do behind it."""

import re

from yarl import URL

from ...profile import OPERATOR


def visit(cabinet, link):
    """Whether the link led anywhere."""
    url = URL(link)
    if url.with_query(None) == URL(OPERATOR["botUrl"]):
        return _start_bot(cabinet, *url.query.get("start", "").partition("_")[::2])
    if url.host == OPERATOR["oauthHost"]:
        return _confirm(cabinet.hand_offs.get(url.query.get("state")), cabinet.demo)
    if url.path == "/verify-email" and (account := cabinet.confirmations.take(url.query.get("token"))):
        account.email_verified = True
        return True
    renewal = re.fullmatch(r"/subscriptions/(\d+)/renew|/subscription/purchase\?subscriptionId=(\d+)", url.path_qs)
    for account in cabinet.accounts:
        if renewal and str(account.plan.id) in renewal.groups():
            account.plan.pay()
            return True
    return False


def _start_bot(cabinet, purpose, token):
    if purpose == "link" and (link := cabinet.telegram_links.get(token)):
        link.accept(cabinet)
        return True
    return purpose == "webauth" and _confirm(cabinet.hand_offs.get(token), cabinet.find(telegram=cabinet.telegram_user))


def _confirm(hand_off, account):
    if hand_off:
        hand_off.account = account
    return bool(hand_off)
