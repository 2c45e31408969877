"""Every way to a pair of tokens, and their rotation."""

import dataclasses
import re
from typing import Optional

from yarl import URL

from ...profile import OPERATOR
from .accounts import Account
from .api import Refusal, endpoint


@dataclasses.dataclass
class HandOff:
    """A sign-in that waits for the user in Telegram or at Google."""

    account: Optional[Account] = None


def check_email(email):
    if not re.fullmatch(r"[^@\s]+@[^@\s]+\.[^@\s]+", email):
        raise Refusal(422, [{"msg": "value is not a valid email address"}])


def check_new_credentials(email, password):
    check_email(email)
    if len(password) < 8:
        raise Refusal(422, [{"msg": "String should have at least 8 characters"}])
    if email.endswith("@disposable.test"):
        raise Refusal(400, "Disposable email addresses are not allowed")


@endpoint("POST", "auth/refresh", body={"refresh_token": str})
def refresh(cabinet, refresh_token):
    if not (account := cabinet.refresh_tokens.take(refresh_token)):
        raise Refusal(401, "Invalid or expired refresh token")
    return cabinet.tokens_for(account)


@endpoint("POST", "auth/logout", body={"refresh_token": str})
def logout(cabinet, refresh_token):
    cabinet.refresh_tokens.take(refresh_token)
    return {}


@endpoint("POST", "auth/email/login", body={"email": str, "password": str})
def login(cabinet, email, password):
    account = cabinet.find(email=email, password=password)
    if not account:
        raise Refusal(401, "Invalid email or password")
    if not account.email_verified:
        raise Refusal(400, "Please verify your email first")
    return cabinet.tokens_for(account)


@endpoint("POST", "auth/email/register/standalone", body={"email": str, "password": str, "language": str})
def register(cabinet, email, password, language):
    check_new_credentials(email, password)
    if language not in ("ru", "en"):
        raise Refusal(422, [{"msg": "Unknown language"}])
    if cabinet.find(email=email):
        raise Refusal(400, "Email already registered")
    cabinet.accounts.append(Account(email, password=password))
    cabinet.send_confirmation(cabinet.accounts[-1])
    return {"requires_verification": True}


@endpoint("POST", "auth/password/forgot", body={"email": str})
def forgot_password(cabinet, email):
    check_email(email)
    if cabinet.find(email=email):
        cabinet.send_letter(email, cabinet.page("reset-password"))
    return {}


@endpoint("POST", "auth/email/code/request", body={"email": str})
def request_code(cabinet, email):
    check_email(email)
    if account := cabinet.find(email=email, email_verified=True):
        cabinet.email_codes.revoke(account)
        cabinet.send_letter(email, cabinet.email_codes.issue(account))
    return {"resend_in": 60}


@endpoint("POST", "auth/email/code/verify", body={"email": str, "code": str})
def verify_code(cabinet, email, code):
    account = cabinet.email_codes.take(code)
    if not account or account.email != email:
        raise Refusal(401, "Invalid or expired code")
    return cabinet.tokens_for(account)


@endpoint("POST", "auth/deeplink/request")
def start_telegram(cabinet):
    token = cabinet.hand_offs.issue(HandOff())
    return {"token": token, "bot_username": URL(OPERATOR["botUrl"]).name, "expires_in": cabinet.hand_offs.lifetime}


@endpoint("POST", "auth/deeplink/poll", body={"token": str})
def poll_telegram(cabinet, token):
    return _poll(cabinet, token, Refusal(410, "Token expired"))


@endpoint("POST", "auth/oauth/app/authorize/google")
def start_google(cabinet):
    token = cabinet.hand_offs.issue(HandOff())
    url = f"https://{OPERATOR['oauthHost']}/authorize?state={token}"
    return {"authorize_url": url, "poll_token": token, "expires_in": cabinet.hand_offs.lifetime}


@endpoint("POST", "auth/oauth/app/poll", body={"token": str})
def poll_google(cabinet, token):
    return _poll(cabinet, token, Refusal(400, "Invalid or expired state"))


def _poll(cabinet, token, refusal):
    if not (hand_off := cabinet.hand_offs.get(token)):
        raise refusal
    return hand_off.account and cabinet.tokens_for(cabinet.hand_offs.take(token).account)
