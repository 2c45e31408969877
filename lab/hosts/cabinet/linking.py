"""Adding an e-mail address or Telegram to an account, and merging two accounts."""

import dataclasses

from ...profile import OPERATOR
from .accounts import GIB, Account, now
from .api import Refusal, endpoint
from .sign_in import check_new_credentials


@dataclasses.dataclass
class TelegramLink:
    account: Account
    status: dict = dataclasses.field(default_factory=lambda: {"state": "wait"})

    def accept(self, cabinet):
        """The user has pressed the bot's button."""
        if owner := cabinet.find(telegram=cabinet.telegram_user):
            self.status = {"state": "merge", "merge_token": cabinet.merges.issue((self.account, owner))}
        else:
            self.account.telegram = cabinet.telegram_user
            self.status = {"state": "linked"}


@endpoint("POST", "auth/email/register", bearer=True, body={"email": str, "password": str})
def link_email(cabinet, account, email, password):
    check_new_credentials(email, password)
    if account.email_verified:
        raise Refusal(400, "You already have a verified email")
    if account.email == email:
        raise Refusal(400, "This email is already linked to your account")
    if cabinet.find(email=email):
        return {"merge_required": True}
    account.email, account.password = email, password
    cabinet.send_confirmation(account)
    return {"message": "Verification email sent"}


@endpoint("POST", "auth/email/resend", bearer=True)
def resend_email(cabinet, account):
    if account.email_verified or not account.email:
        raise Refusal(400, "Email is already verified" if account.email else "No email address to verify")
    cabinet.send_confirmation(account)
    return {}


@endpoint("POST", "app/telegram/link", bearer=True)
def link_telegram(cabinet, account):
    if account.telegram:
        raise Refusal(409, "Telegram is already linked")
    code = cabinet.telegram_links.issue(TelegramLink(account))
    link = f"{OPERATOR['botUrl']}?start=link_{code}"
    return {"code": code, "link": link, "expires_in": cabinet.telegram_links.lifetime, "interval": 2}


@endpoint("POST", "app/telegram/link/status", bearer=True, body={"code": str})
def telegram_status(cabinet, account, code):
    link = cabinet.telegram_links.get(code)
    if not link or link.account is not account:
        raise Refusal(404, "Link expired")
    return link.status


def _merging(cabinet, account, token):
    pair = cabinet.merges.get(token)
    if not pair or pair[0] is not account:
        raise Refusal(404, "Merge token expired")
    return pair


def _summary(account):
    plan = account.plan
    return {
        "id": account.id,
        "username": account.telegram,
        "email": account.email,
        "balance_kopeks": account.balance_kopeks,
        "subscription": {
            "tariff_name": plan.tariff,
            "is_trial": not plan.tariff,
            "status": "active" if plan.ends > now() else "expired",
            "end_date": plan.ends.isoformat(),
            "traffic_limit_gb": plan.traffic_limit / GIB,
            "traffic_used_gb": plan.usage["download"] / GIB,
            "device_limit": plan.device_limit,
        },
    }


@endpoint("GET", "auth/merge/{token}", bearer=True)
def merge_offer(cabinet, account, token):
    return dict(zip(("primary", "secondary"), map(_summary, _merging(cabinet, account, token))))


@endpoint("POST", "auth/merge/{token}", bearer=True, body={"keep_subscription_from": int})
def merge(cabinet, account, token, keep_subscription_from):
    _, other = _merging(cabinet, account, token)
    plans = {account.id: account.plan, other.id: other.plan}
    if keep_subscription_from not in plans:
        raise Refusal(400, "keep_subscription_from names neither account")

    account.plan, account.telegram = plans[keep_subscription_from], other.telegram
    account.balance_kopeks += other.balance_kopeks
    cabinet.accounts.remove(other)
    cabinet.merges.take(token)
    for tokens in (cabinet.refresh_tokens, cabinet.access_tokens):  # Only the tokens of this answer stay good.
        tokens.revoke(account)
        tokens.revoke(other)
    return {"success": True, **cabinet.tokens_for(account)}
