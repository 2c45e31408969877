"""What an account reads about itself."""

from .api import endpoint


@endpoint("GET", "subscription", bearer=True)
def subscription(_, account):
    plan = account.plan
    return {
        "has_subscription": True,
        "subscription": {
            "id": plan.id,
            "subscription_url": plan.link,
            "device_limit": plan.device_limit,
            "tariff_name": plan.tariff,
            "is_trial": not plan.tariff,
            "requires_tariff_selection": not plan.tariff,
        },
    }


@endpoint("GET", "auth/me", bearer=True)
def me(_, account):
    return {
        "email": account.email,
        "email_verified": account.email_verified,
        "telegram_id": account.telegram and account.id,
        "username": account.telegram,
        "first_name": None,
    }


@endpoint("GET", "app/traffic/days", bearer=True)
def traffic_days(_, account):
    return {"days": [{"date": day.isoformat(), "bytes": count} for day, count in account.plan.traffic.items()]}


@endpoint("GET", "referral", bearer=True)
def referral(cabinet, account):
    return {"referral_link": cabinet.page(f"login?ref={account.id}")}


@endpoint("GET", "referral/terms", bearer=True)
def referral_terms(_, account):
    return {"is_enabled": True, "inviter_bonus_kopeks": 15000, "commission_percent": 20}
