// Tests of PathUtil.
