"""Shared pieces of the art generator: output context, house style, drawing helpers."""
