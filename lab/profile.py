"""The operator profile that the lab's build of the product is compiled with."""

import json
from pathlib import Path

OPERATOR = json.loads(Path(__file__).with_name("operator.json").read_text("utf-8"))

SUBSCRIPTION_URL = f"https://{OPERATOR['subscriptionHost']}/sub/lab-subscriber"
TRACE_URL = f"https://{OPERATOR['traceAddresses'][0]}/cdn-cgi/trace"
