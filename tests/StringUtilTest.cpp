// Tests of StringUtil.
