// Tests of TiXmlUtil.
