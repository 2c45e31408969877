"""The world around the product, on one machine, with nothing able to leave it. See docs/lab.md."""
