"""What the test peers share: telling their launcher the port they listen on."""
import os


def anuncia_porta(arquivo, porta):
    """Writes the port atomically, so the launcher never reads half of it."""
    tmp = arquivo + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(porta))
    os.replace(tmp, arquivo)
