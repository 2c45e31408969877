"""The lab's certificate authority, the only one that programs in the lab trust, and strangers that nobody trusts. Their
keys are never written down."""

import datetime
import ipaddress
import ssl
import subprocess

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

from .network import is_address
from .paths import SCRATCH

_PEM = serialization.Encoding.PEM


def _subject(common_name):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def _alternative_name(name):
    return x509.IPAddress(ipaddress.ip_address(name)) if is_address(name) else x509.DNSName(name)


class Authority:
    def __init__(self, name="KivoVPN lab", trusted=True):
        self._name, self._key = name, ec.generate_private_key(ec.SECP256R1())
        root = self._sign(name, self._key, [x509.BasicConstraints(ca=True, path_length=0)])
        if trusted:
            self._trust(root)

    @staticmethod
    def _trust(root):
        trusted = SCRATCH / "trusted"
        trusted.mkdir()
        (trusted / "ca-certificates.crt").write_bytes(root.public_bytes(_PEM))
        (trusted / "lab.pem").write_bytes(root.public_bytes(_PEM))
        subprocess.run(["openssl", "rehash", trusted], check=True, capture_output=True)
        subprocess.run(["mount", "--bind", trusted, "/etc/ssl/certs"], check=True)

    def issue(self, names):
        """A PEM file with a key and its certificate for these host names and addresses."""
        key = ec.generate_private_key(ec.SECP256R1())
        extensions = [
            x509.SubjectAlternativeName([_alternative_name(name) for name in names]),
            x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]),
        ]
        certificate = self._sign(names[0], key, extensions)
        path = SCRATCH / f"{certificate.serial_number:x}.pem"
        private = key.private_bytes(_PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption())
        path.write_bytes(private + certificate.public_bytes(_PEM))
        return path

    def server_context(self, names):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.issue(names))
        return context

    def _sign(self, common_name, key, extensions):
        now = datetime.datetime.now(datetime.timezone.utc)
        builder = x509.CertificateBuilder(
            issuer_name=_subject(self._name),
            subject_name=_subject(common_name),
            public_key=key.public_key(),
            serial_number=x509.random_serial_number(),
            not_valid_before=now - datetime.timedelta(days=1),
            not_valid_after=now + datetime.timedelta(days=30),
        )
        for extension in extensions:
            builder = builder.add_extension(extension, critical=False)
        while True:
            certificate = builder.sign(self._key, hashes.SHA256())
            # Wine rejects the one signature in 128 that has a number shorter than 32 bytes.
            if min(decode_dss_signature(certificate.signature)).bit_length() > 248:
                return certificate
