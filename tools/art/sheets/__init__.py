"""One module per family of assets; generate.py runs them in name order."""
