"""The account cabinet. It is strict, so that a wrong client fails: a refresh token works once, a body has exactly its
members, and a bearer token is refused where none belongs."""

import secrets

from aiohttp import web

from ...profile import OPERATOR
from ...web import Host
from . import api, demo, devices, invites, linking, overview, pages, sign_in
from .accounts import Device
from .tickets import Tickets, spoken_code

ENDPOINT_MODULES = (devices, invites, linking, overview, sign_in)  # Importing one registers its endpoints.


class Cabinet(Host):
    """A test changes the records that `reset` makes, and plays the user outside the app with `visit`."""

    urls = [f"https://{OPERATOR['cabinetHost']}/", OPERATOR["botUrl"], f"https://{OPERATOR['oauthHost']}/"]

    def reset(self):
        super().reset()
        self.demo = demo.demo_account()
        self.accounts = [self.demo, demo.telegram_account()]
        self.telegram_user = self.accounts[1].telegram
        self.letters = {}  # The last code or link that was sent to each address.
        self.grants = {}
        self.refresh_tokens = Tickets(30 * 86400)
        self.access_tokens = Tickets(900)
        self.email_codes = Tickets(600, lambda: f"{secrets.randbelow(10**6):06}")
        self.confirmations = Tickets(86400)
        self.hand_offs = Tickets(300)
        self.pair_codes = Tickets(600, spoken_code)
        self.invites = Tickets(900, spoken_code)
        self.telegram_links = Tickets(600)
        self.merges = Tickets(1800)

    async def handle(self, request):
        if request.path.startswith(api.ROOT):
            return await api.answer(self, request)
        return web.Response(text="Done.") if self.visit(request.url) else web.Response(status=404)

    def visit(self, link):
        """Opens a link to the bot, to Google, from a letter or to a renewal, and agrees to what it asks."""
        return pages.visit(self, link)

    def signed_in_settings(self):
        """The app's settings after a sign-in to the demo account."""
        return {"subscriptionUrl": self.demo.plan.link, "cabinetRefresh": self.refresh_tokens.issue(self.demo)}

    def show_tv_code(self):
        """A TV asks to be paired."""
        return self.pair_codes.issue(Device(secrets.token_hex(16), "Mi TV Stick", "Android TV", "11", "KivoVPN/0.4.60"))

    def find(self, **fields):
        return next((account for account in self.accounts if fields.items() <= vars(account).items()), None)

    def plan_at(self, path):
        return next((account.plan for account in self.accounts if account.plan.path == path), None)

    def page(self, path):
        return self.urls[0] + path

    def tokens_for(self, account):
        return {"access_token": self.access_tokens.issue(account), "refresh_token": self.refresh_tokens.issue(account)}

    def send_letter(self, email, content):
        self.letters[email] = content
        print(f"A letter to {email}: {content}", flush=True)

    def send_confirmation(self, account):
        self.send_letter(account.email, self.page(f"verify-email?token={self.confirmations.issue(account)}"))
