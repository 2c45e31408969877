"""A new user's ways from the first window to a subscription."""

from urllib.parse import quote

from lab.hosts.cabinet.demo import EMAIL, PASSWORD
from lab.profile import SUBSCRIPTION_URL
from lab.waiting import wait_until


def test_typing_an_email_and_a_password_signs_in(app):
    app.start()
    window = app.wait_for_window()
    window.wait_until_still()
    window.key("Tab", "Tab", "Return")  # The second method.
    window.wait_until_still(0.3)
    window.type(f"{EMAIL}\t{PASSWORD}")
    window.key("Return")

    app.wait_for_log("sub: 8 servers")
    wait_until(lambda: "accountCache" in app.settings, "the account")
    assert PASSWORD not in app.log + app.settings_file.read_text("utf-8")


def test_a_link_from_a_second_instance_adds_its_subscription(app):
    app.start()
    app.wait_for_window()
    assert app.run(f"kivo://add?url={quote(SUBSCRIPTION_URL, safe='')}") == 0

    app.wait_for_log("sub: 8 servers")
    # A first start writes its settings file a moment after the list has arrived.
    wait_until(lambda: app.settings_file.exists() and "serversCacheEnc" in app.settings, "the list to be stored")
    assert SUBSCRIPTION_URL.rsplit("/", 1)[1] not in app.log
